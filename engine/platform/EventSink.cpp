/*
 * Forwards events to the shared EventLog, stamping each with this sink's own name.
 */
#include "engine/platform/EventSink.h"

#include "engine/platform/EventLog.h"

namespace engine {

void EventSink::Send(std::string_view kind, std::string_view name, std::string_view status) const {
    EventLog::Append(sink_, kind, name, status);
}

}  // namespace engine
