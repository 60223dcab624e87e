#include "gdi_object.h"

namespace {

// Painting happens on the window thread only; the counts need no lock.
long created = 0;
long live = 0;

}  // namespace

long PaintObjects::Created() { return created; }
long PaintObjects::Live() { return live; }
void PaintObjects::Made() {
    ++created;
    ++live;
}
void PaintObjects::Deleted() { --live; }
