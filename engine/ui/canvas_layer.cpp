// CanvasLayer is header-only; this unit keeps the header compiled on its own.
#include "engine/ui/canvas_layer.h"
