#pragma once
// An outgoing event stream (analytics, social, adverts): each Send becomes one line of the event
// log (EventLog: events.jsonl in the save directory, and the collector when one is attached).
#include <string>
#include <string_view>

namespace engine {

class EventSink {
public:
    explicit EventSink(std::string sink) : sink_(std::move(sink)) {}

    // Records the event for the end of this frame; never touches disk or network itself.
    void Send(std::string_view kind, std::string_view name, std::string_view status = {}) const;
    const std::string& Sink() const { return sink_; }

private:
    std::string sink_;
};

}  // namespace engine
