// A SnapshotJob holds references to these classes: whoever makes or destroys one needs them whole.
#pragma once

#include "lens/lens_image.h"
#include "lens/lens_model.h"
#include "record/panorama.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"
