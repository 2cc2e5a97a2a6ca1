// The embedding step shared by the EmbedWithin entry points and by the native
// window, which embeds the containers placed in a window at design time.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

// Embeds the container into the window at (left, top) of the window with the
// width and height (-1: the container's own). Nested: the embedding control's
// pane only takes its bounds; otherwise the Open events of the container's
// contents and of the container fire and the embedding control's state is
// applied again. Left and top both 0 keep the place the embedding control has.
void EmbedContainer(RuntimeObject* container, RuntimeObject* window, int32_t left, int32_t top, int32_t width,
                    int32_t height, bool nested);
