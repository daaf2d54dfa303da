/*
 * Forwards each event, tagged with the sink's own name, to the shared EventLog.
 */
#include "engine/platform/events/EventSink.h"

#include "engine/platform/events/EventLog.h"

namespace engine {

void EventSink::Send(std::string_view kind, std::string_view name, std::string_view status) const {
    EventLog::Append(sink_, kind, name, status);
}

}  // namespace engine
