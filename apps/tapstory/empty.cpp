// Keeps the tools library non-empty while it has no sources.
