#include "engine/platform/events/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"

namespace engine {
namespace {

struct Pending {
    uint64_t seq;
    std::chrono::system_clock::time_point time;
    std::string sink, kind, name, status;
};

// The time's "YYYY-MM-DDTHH:MM:SS" part changes once a second; the lines of a frame share it.
struct SecondCache {
    long long second = std::numeric_limits<long long>::min();
    std::string text;
};

// A line formatted but not yet in the file; text is kept only when a collector wants it.
struct Unwritten {
    uint64_t seq;
    size_t bytes;  // with its newline
    std::string text;
};

// A line of the file as it stands: its sequence number and its length with the newline.
struct FileLine {
    uint64_t seq;
    size_t bytes;
};

// A line in a text read from the file, without its newline.
struct Kept {
    uint64_t seq;
    size_t begin, end;
};

struct State {
    int fd = -1;
    size_t maxEvents = EventLog::kMaxEvents;
    size_t maxBytes = EventLog::kMaxBytes;
    std::filesystem::path dir;
    std::string install, run;
    uint64_t seq = 0;      // last sequence number given out
    uint64_t sentUpTo = 0;  // the collector's mark, as last stored
    std::vector<Pending> pending;
    std::vector<EventUploader::Line> backlog;  // unsent lines found at Open, until a collector takes them
    std::unique_ptr<EventUploader> uploader;
    std::function<std::chrono::system_clock::time_point()> clock;
    std::vector<EventLog::Capture*> captures;
    EventLog::OpenReport report;
    bool pauseNudge = false;
    std::string buffer;               // the lines not yet written, each with its newline
    std::vector<Unwritten> unwritten;  // the same lines, in order
    bool writeFailing = false;
    bool capWarned = false;
    // What the file holds, so the cap can be kept during a run without parsing it again;
    // not exact when the file could not be rewritten at the start.
    std::deque<FileLine> inFile;
    size_t fileBytes = 0;
    bool inFileExact = true;
    bool fileCapWarned = false;
    size_t capRetryEvents = 0, capRetryBytes = 0;  // after a failed rewrite, when to try again
    SecondCache second;
};

State& S() {
    static State s;
    return s;
}

std::string RandomHex() {
    std::random_device rd;
    uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    return fmt::format("{:016x}", v);
}

void AppendEscaped(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += fmt::format("\\u{:04x}", c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Keep valid UTF-8; replace anything else, so every line stays parseable JSON.
            size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            bool ok = len > 0 && i + len <= s.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
            for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
            if (ok) {
                out.append(s.data() + i, len);
                i += len - 1;
            } else {
                out += "\xEF\xBF\xBD";
            }
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, uint64_t v) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, end);
}

void AppendTime(std::string& out, std::chrono::system_clock::time_point t, SecondCache& cache) {
    using namespace std::chrono;
    const long long ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    long long secs = ms / 1000, milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --secs;
    }
    if (secs != cache.second) {
        const std::string whole = EventLog::FormatTime(t);
        cache.second = secs;
        cache.text = whole.substr(0, whole.size() - 5);  // without ".mmmZ"
    }
    out += cache.text;
    const char tail[6] = {'.', static_cast<char>('0' + milli / 100), static_cast<char>('0' + milli / 10 % 10),
                          static_cast<char>('0' + milli % 10), 'Z', 0};
    out.append(tail, 5);
}

void FormatLine(std::string& out, const State& st, const Pending& p, SecondCache& cache) {
    out += "{\"id\":\"";
    out += st.install;
    out += '-';
    AppendNumber(out, p.seq);
    out += "\",\"seq\":";
    AppendNumber(out, p.seq);
    out += ",\"run\":\"";
    out += st.run;
    out += "\",\"time\":\"";
    AppendTime(out, p.time, cache);
    out += "\",\"sink\":";
    AppendEscaped(out, p.sink);
    out += ",\"kind\":";
    AppendEscaped(out, p.kind);
    out += ",\"name\":";
    AppendEscaped(out, p.name);
    out += ",\"status\":";
    AppendEscaped(out, p.status);
    out += '}';
}

bool WriteAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Written whole or not at all: a temporary file, filled by fill(fd), renamed over the old one.
bool WriteFileAtomically(const std::filesystem::path& file, const std::function<bool(int)>& fill, std::string& error) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot write {}: {}", tmp.string(), std::strerror(errno));
        return false;
    }
    if (!fill(fd)) {
        error = fmt::format("cannot write {}: {}", tmp.string(), std::strerror(errno ? errno : ENOSPC));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        error = fmt::format("cannot replace {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& error) {
    return WriteFileAtomically(file, [&](int fd) { return WriteAll(fd, text.data(), text.size()); }, error);
}

std::string StateText(const std::string& install, uint64_t sent) {
    return fmt::format("{{\"install\":\"{}\",\"sent\":{}}}\n", install, sent);
}

// The install part of an id "install-seq".
std::string InstallOf(const std::string& id) {
    size_t dash = id.rfind('-');
    return dash == std::string::npos ? std::string() : id.substr(0, dash);
}

// The events among the whole lines of data; lines that are not events are counted in bad.
std::vector<Kept> ScanLines(const std::string& data, size_t goodEnd, size_t& bad, std::string& lastInstall) {
    std::vector<Kept> lines;
    for (size_t pos = 0; pos < goodEnd;) {
        size_t nl = data.find('\n', pos);
        auto j = nlohmann::json::parse(std::string_view(data).substr(pos, nl - pos), nullptr, false);
        if (j.is_object() && j.contains("seq") && j["seq"].is_number_unsigned() && j.contains("id") && j["id"].is_string()) {
            lines.push_back({j["seq"].get<uint64_t>(), pos, nl});
            lastInstall = InstallOf(j["id"].get<std::string>());
        } else if (nl > pos) {
            ++bad;
        }
        pos = nl + 1;
    }
    return lines;
}

// How many of the oldest lines go to bring the file to the low mark: those the collector has
// (seq <= sent) first; the others only when the file would stay over the cap without them.
size_t OldestToDrop(const std::deque<FileLine>& lines, uint64_t sent, size_t maxEvents, size_t maxBytes, size_t lowEvents,
                    size_t lowBytes) {
    size_t bytes = 0;
    for (auto& l : lines) bytes += l.bytes;
    size_t drop = 0;
    auto overLow = [&] { return lines.size() - drop > lowEvents || bytes > lowBytes; };
    auto next = [&] { bytes -= lines[drop++].bytes; };
    while (drop < lines.size() && overLow() && lines[drop].seq <= sent) next();
    if (lines.size() - drop > maxEvents || bytes > maxBytes)
        while (drop < lines.size() && overLow()) next();
    return drop;
}

void IndexLines(State& st, const std::vector<Kept>& lines) {
    st.inFile.clear();
    for (auto& l : lines) st.inFile.push_back({l.seq, l.end - l.begin + 1});
}

// The file rewritten with lines[first...] of data; the index follows what was written.
bool RewriteFile(State& st, const std::filesystem::path& file, const std::string& data, const std::vector<Kept>& lines, size_t first,
                 std::string& error) {
    std::string text;
    text.reserve(data.size());
    for (size_t i = first; i < lines.size(); ++i) text.append(data, lines[i].begin, lines[i].end - lines[i].begin + 1);
    if (!WriteFileAtomically(file, text, error)) return false;
    IndexLines(st, std::vector<Kept>(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end()));
    st.fileBytes = text.size();
    st.inFileExact = true;
    return true;
}

void LogUploaderMessages() {
    if (!S().uploader) return;
    for (auto& m : S().uploader->TakeMessages()) Log::Write(m.level, m.text);
}

}  // namespace

void EventLog::Deliver(const std::string& text) {
    for (auto* c : S().captures) c->lines_.push_back(text);
}

void EventLog::SetClock(std::function<std::chrono::system_clock::time_point()> clock) { S().clock = std::move(clock); }

std::string EventLog::FormatTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long long milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        --secs;
    }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec, milli);
}

bool EventLog::IsOpen() { return S().fd >= 0; }
std::filesystem::path EventLog::FilePath() { return S().dir.empty() ? S().dir : S().dir / kFileName; }
std::filesystem::path EventLog::StatePath() { return S().dir.empty() ? S().dir : S().dir / kStateFileName; }
const std::string& EventLog::InstallId() { return S().install; }
const std::string& EventLog::RunId() { return S().run; }
uint64_t EventLog::LastSeq() { return S().seq; }
const EventLog::OpenReport& EventLog::LastOpen() { return S().report; }
EventUploader* EventLog::Collector() { return S().uploader.get(); }

bool EventLog::OpenCurrent() {
    SaveDirResult dir = SaveDir::Get();
    if (!dir.ok()) return false;
    return Open(dir.path);
}

bool EventLog::Open(const std::filesystem::path& dir) {
    Close();
    State& st = S();
    st.report = {};
    st.dir = dir;
    st.run = RandomHex();
    const std::filesystem::path file = dir / kFileName, stateFile = dir / kStateFileName;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    // The stored install id and mark; a broken state file only costs the mark (lines may go again).
    std::string install;
    uint64_t sent = 0;
    if (std::ifstream in(stateFile); in) {
        std::stringstream text;
        text << in.rdbuf();
        auto j = nlohmann::json::parse(text.str(), nullptr, false);
        if (j.is_object() && j.contains("install") && j["install"].is_string() && j.contains("sent") && j["sent"].is_number_unsigned()) {
            install = j["install"].get<std::string>();
            sent = j["sent"].get<uint64_t>();
        } else {
            Log::WarningF("events: {} is not readable; every event in {} counts as not yet sent", stateFile.string(), kFileName);
        }
    }

    // The lines so far. Only the last one can be torn (a kill during a write).
    std::string data;
    if (std::ifstream in(file, std::ios::binary); in) {
        std::stringstream text;
        text << in.rdbuf();
        data = text.str();
    }
    size_t goodEnd = data.rfind('\n');
    goodEnd = goodEnd == std::string::npos ? 0 : goodEnd + 1;
    if (goodEnd < data.size()) {
        st.report.tornLine = true;
        Log::WarningF("events: the last line of {} was cut short (the game stopped while writing it); it is skipped", file.string());
    }
    std::string lastInstall;
    const std::vector<Kept> lines = ScanLines(data, goodEnd, st.report.badLines, lastInstall);
    if (st.report.badLines)
        Log::WarningF("events: {} line{} of {} are not events; skipped", st.report.badLines, st.report.badLines == 1 ? "" : "s",
                      file.string());

    st.install = !install.empty() ? install : !lastInstall.empty() ? lastInstall : RandomHex();
    uint64_t lastInFile = 0;
    for (auto& l : lines) lastInFile = std::max(lastInFile, l.seq);
    st.seq = std::max(sent, lastInFile);
    if (sent > lastInFile) {
        // The log was replaced or cut by hand: the mark says nothing about what it holds now.
        // Sending it all again costs only duplicates, which the collector drops by id.
        Log::WarningF("events: the sent mark in {} ({}) lies past the last event in {} ({}); every event the log holds is sent again",
                      stateFile.string(), sent, file.string(), lastInFile);
        sent = 0;
    }
    st.sentUpTo = sent;

    // Keep the newest lines within the cap; the file is rewritten only when something goes.
    IndexLines(st, lines);
    st.fileBytes = data.size();
    const size_t first = OldestToDrop(st.inFile, sent, st.maxEvents, st.maxBytes, st.maxEvents, st.maxBytes);
    size_t unsentDropped = 0;
    for (size_t i = 0; i < first; ++i) unsentDropped += lines[i].seq > sent;
    st.report.dropped = first;
    st.inFileExact = !st.report.tornLine && st.report.badLines == 0;
    if (first > 0 || !st.inFileExact) {
        std::string error;
        if (!RewriteFile(st, file, data, lines, first, error)) Log::ErrorF("events: {}", error);
        if (unsentDropped)
            Log::WarningF("events: {} held more than {} events or {} bytes; the oldest {} not yet sent were dropped", file.string(),
                          st.maxEvents, st.maxBytes, unsentDropped);
    }
    for (size_t i = first; i < lines.size(); ++i)
        if (lines[i].seq > sent) st.backlog.push_back({lines[i].seq, data.substr(lines[i].begin, lines[i].end - lines[i].begin)});
    st.report.backlog = st.backlog.size();

    if (install.empty()) {
        std::string error;
        if (!WriteFileAtomically(stateFile, StateText(st.install, sent), error)) Log::ErrorF("events: {}", error);
    }

    st.fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (st.fd < 0) {
        Log::ErrorF("events: cannot open {}: {}; events are not recorded", file.string(), std::strerror(errno));
        st.backlog.clear();
        return false;
    }
    return true;
}

void EventLog::SetCollector(const std::string& url, EventUploader::Settings settings) {
    State& st = S();
    if (st.uploader) {
        st.uploader->Finish();
        LogUploaderMessages();
        st.uploader.reset();
    }
    if (url.empty()) return;
    settings.maxEvents = std::min(settings.maxEvents, st.maxEvents);
    settings.maxBytes = std::min(settings.maxBytes, st.maxBytes);
    const std::filesystem::path stateFile = StatePath();
    const std::string install = st.install;
    st.uploader = std::make_unique<EventUploader>(url, settings, [stateFile, install](uint64_t seq) {
        if (stateFile.empty()) return;
        std::string error;
        // Losing the mark only means sending some events again: the collector drops them by id.
        WriteFileAtomically(stateFile, StateText(install, seq), error);
    });
    st.uploader->Push(std::move(st.backlog));
    st.backlog.clear();
}

void EventLog::Append(const std::string& sink, std::string_view kind, std::string_view name, std::string_view status) {
    State& st = S();
    st.pending.push_back(Pending{++st.seq, st.clock ? st.clock() : std::chrono::system_clock::now(), sink, std::string(kind),
                                 std::string(name), std::string(status)});
}

namespace {
// Past the cap the oldest unwritten lines go, with one warning per run.
void CapUnwritten(State& st) {
    size_t drop = 0, bytes = 0;
    while (st.unwritten.size() - drop > st.maxEvents || st.buffer.size() - bytes > st.maxBytes) bytes += st.unwritten[drop++].bytes;
    if (drop == 0) return;
    st.unwritten.erase(st.unwritten.begin(), st.unwritten.begin() + static_cast<std::ptrdiff_t>(drop));
    st.buffer.erase(0, bytes);
    if (!st.capWarned)
        Log::WarningF("events: more than {} events or {} bytes wait to be written to {}; the oldest are dropped", st.maxEvents,
                      st.maxBytes, EventLog::FilePath().string());
    st.capWarned = true;
}

// One write of everything waiting. A write that fails part way is cut back off the file, so the
// file never holds half a line; the lines stay queued for the next flush.
bool WriteUnwritten(State& st) {
    const off_t before = ::lseek(st.fd, 0, SEEK_END);
    size_t done = 0;
    while (done < st.buffer.size()) {
        ssize_t n = ::write(st.fd, st.buffer.data() + done, st.buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (done > 0 && before >= 0 && ::ftruncate(st.fd, before) != 0) {
                // The half line stays; the next start skips it as a torn line.
            }
            if (!st.writeFailing)
                Log::ErrorF("events: cannot write {}: {}; events are kept in memory and written when it can", EventLog::FilePath().string(),
                            std::strerror(error));
            st.writeFailing = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (st.writeFailing) Log::InfoF("events: writing {} works again", EventLog::FilePath().string());
    st.writeFailing = false;
    for (auto& u : st.unwritten) st.inFile.push_back({u.seq, u.bytes});
    st.fileBytes += st.buffer.size();
    return true;
}

// The cap during a run. Past it the oldest lines go, down to a tenth under the cap so the file is
// not rewritten at every frame: first those the collector has; lines not yet sent only when
// the file would stay over the cap without them, with one warning a run. The sequence and the
// mark are left as they are.
void CapFile(State& st) {
    if (st.fd < 0 || (st.inFile.size() <= st.maxEvents && st.fileBytes <= st.maxBytes)) return;
    if (st.inFile.size() < st.capRetryEvents && st.fileBytes < st.capRetryBytes) return;
    const std::filesystem::path file = EventLog::FilePath();
    uint64_t sent = st.sentUpTo;
    if (st.uploader) sent = std::max(sent, st.uploader->SentUpTo());
    const size_t lowEvents = st.maxEvents - st.maxEvents / 10, lowBytes = st.maxBytes - st.maxBytes / 10;
    size_t unsentDropped = 0;
    std::string error;
    bool ok = false;
    std::error_code ec;
    if (st.inFileExact && std::filesystem::file_size(file, ec) == st.fileBytes && !ec) {
        // The usual case: the index says where the kept lines start; copy them over in pieces.
        const size_t first = OldestToDrop(st.inFile, sent, st.maxEvents, st.maxBytes, lowEvents, lowBytes);
        size_t cut = 0;
        for (size_t i = 0; i < first; ++i) {
            cut += st.inFile[i].bytes;
            unsentDropped += st.inFile[i].seq > sent;
        }
        const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        char before = '\n';
        if (in >= 0 && cut > 0 && ::pread(in, &before, 1, static_cast<off_t>(cut - 1)) != 1) before = 0;
        if (in >= 0 && before == '\n') {
            ok = WriteFileAtomically(
                file,
                [&](int out) {
                    std::string chunk(64 << 10, '\0');
                    for (off_t at = static_cast<off_t>(cut);;) {
                        const ssize_t n = ::pread(in, chunk.data(), chunk.size(), at);
                        if (n < 0 && errno == EINTR) continue;
                        if (n < 0) return false;
                        if (n == 0) return true;
                        if (!WriteAll(out, chunk.data(), static_cast<size_t>(n))) return false;
                        at += n;
                    }
                },
                error);
            if (ok) {
                st.inFile.erase(st.inFile.begin(), st.inFile.begin() + static_cast<std::ptrdiff_t>(first));
                st.fileBytes -= cut;
            }
        } else if (in < 0) {
            error = fmt::format("cannot read {}: {}", file.string(), std::strerror(errno));
        } else {
            st.inFileExact = false;  // not what was written: read it line by line below
        }
        if (in >= 0) ::close(in);
    }
    if (!st.inFileExact || (!ok && error.empty())) {
        // Changed by hand, or left as it was at the start: read it line by line.
        unsentDropped = 0;
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        if (!in) {
            error = fmt::format("cannot read {}", file.string());
        } else {
            const std::string data = text.str();
            const size_t goodEnd = data.rfind('\n') == std::string::npos ? 0 : data.rfind('\n') + 1;
            size_t bad = 0;
            std::string install;
            const std::vector<Kept> lines = ScanLines(data, goodEnd, bad, install);
            IndexLines(st, lines);
            st.fileBytes = data.size();
            const size_t first = OldestToDrop(st.inFile, sent, st.maxEvents, st.maxBytes, lowEvents, lowBytes);
            for (size_t i = 0; i < first; ++i) unsentDropped += lines[i].seq > sent;
            ok = RewriteFile(st, file, data, lines, first, error);
        }
        if (!ok) st.inFileExact = false;
    }
    if (!ok) {
        Log::ErrorF("events: {}; {} stays over its cap for now", error, file.string());
        st.capRetryEvents = st.inFile.size() + std::max<size_t>(1, st.maxEvents / 10);
        st.capRetryBytes = st.fileBytes + std::max<size_t>(1, st.maxBytes / 10);
        return;
    }
    st.capRetryEvents = st.capRetryBytes = 0;
    ::close(st.fd);
    st.fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (st.fd < 0) Log::ErrorF("events: cannot open {}: {}; events are not recorded", file.string(), std::strerror(errno));
    if (unsentDropped && !st.fileCapWarned)
        Log::WarningF("events: {} passed its cap of {} events or {} bytes with events not yet sent; the oldest {} of them were dropped",
                      file.string(), st.maxEvents, st.maxBytes, unsentDropped);
    st.fileCapWarned = st.fileCapWarned || unsentDropped > 0;
}
}  // namespace

void EventLog::Flush() {
    State& st = S();
    const bool upload = st.uploader != nullptr;
    if (!st.pending.empty()) {
        if (st.install.empty()) st.install = RandomHex();
        if (st.run.empty()) st.run = RandomHex();
        std::string& buf = st.buffer;
        const bool capture = !st.captures.empty();
        for (auto& p : st.pending) {
            const size_t begin = buf.size();
            FormatLine(buf, st, p, st.second);
            st.unwritten.push_back({p.seq, buf.size() - begin + 1, upload ? buf.substr(begin) : std::string()});
            if (capture) Deliver(buf.substr(begin));
            buf += '\n';
        }
        st.pending.clear();
    }
    // Without a file (in memory only) the lines go straight on; with one, only once written,
    // so the collector's mark never runs ahead of the log.
    if (!st.unwritten.empty() && (st.fd < 0 || WriteUnwritten(st))) {
        if (upload) {
            std::vector<EventUploader::Line> lines;
            lines.reserve(st.unwritten.size());
            for (auto& u : st.unwritten)
                if (!u.text.empty()) lines.push_back({u.seq, std::move(u.text)});
            st.uploader->Push(std::move(lines));
        }
        st.unwritten.clear();
        st.buffer.clear();
        CapFile(st);
    } else if (!st.unwritten.empty()) {
        CapUnwritten(st);
    }
    if (st.pauseNudge && st.uploader) st.uploader->SendNow();
    st.pauseNudge = false;
    LogUploaderMessages();
}

void EventLog::OnPause() {
    Flush();
    if (S().uploader) S().uploader->SendNow();
    // What the pause itself reports (game_end) is written at the end of this frame: send it too.
    S().pauseNudge = true;
}

void EventLog::OnQuit() {
    Flush();
    State& st = S();
    if (st.uploader) {
        st.uploader->Finish();
        LogUploaderMessages();
    }
}

namespace {
// Drops the uploader, the file and everything waiting for either.
void CloseFile(State& st) {
    st.unwritten.clear();
    st.buffer.clear();
    st.writeFailing = false;
    st.capWarned = false;
    st.fileCapWarned = false;
    st.inFile.clear();
    st.fileBytes = 0;
    st.inFileExact = true;
    st.capRetryEvents = st.capRetryBytes = 0;
    st.uploader.reset();
    if (st.fd >= 0) ::close(st.fd);
    st.fd = -1;
    st.backlog.clear();
}
}  // namespace

void EventLog::Close() {
    OnQuit();
    State& st = S();
    if (!st.unwritten.empty())
        Log::ErrorF("events: {} events could not be written to {} before the end", st.unwritten.size(), FilePath().string());
    CloseFile(st);
}

void EventLog::SetCap(size_t maxEvents, size_t maxBytes) {
    S().maxEvents = std::max<size_t>(maxEvents, 1);
    S().maxBytes = std::max<size_t>(maxBytes, 1);
}

void EventLog::Reset() {
    State& st = S();
    st.pending.clear();
    CloseFile(st);
    st.maxEvents = kMaxEvents;
    st.maxBytes = kMaxBytes;
    st.dir.clear();
    st.install.clear();
    st.run.clear();
    st.seq = 0;
    st.sentUpTo = 0;
    st.clock = nullptr;
    st.report = {};
    st.pauseNudge = false;
}

EventLog::Capture::Capture() { S().captures.push_back(this); }
EventLog::Capture::~Capture() { std::erase(S().captures, this); }

std::vector<std::string> EventLog::Capture::Summary() const {
    std::vector<std::string> out;
    for (auto& l : lines_) {
        auto j = nlohmann::json::parse(l, nullptr, false);
        if (!j.is_object()) continue;
        std::string s = j.value("sink", "") + " " + j.value("kind", "") + " " + j.value("name", "");
        if (!j.value("status", "").empty()) s += " " + j.value("status", "");
        out.push_back(s);
    }
    return out;
}

}  // namespace engine
