// The wizard's request to stop an install: an event it lets the engine inherit, named by
// its handle value in LIRVO_CANCEL_EVENT (common/cancel_event.h). Without the variable,
// or with a value that is not an event, no stop is ever requested.
#pragma once

namespace lirvosetup {

// True once the wizard has asked the engine to stop. Checked between install steps.
bool CancelRequested();

}  // namespace lirvosetup
