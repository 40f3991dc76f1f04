// The classes a SnapshotJob holds references to, whole: whoever makes or destroys a job (or copies
// one of its references) needs their definitions, which snapshot_job.h only names.
#pragma once

#include "lens/lens_image.h"
#include "lens/lens_model.h"
#include "record/panorama.h"
#include "view/view_renderer.h"
#include "view/wide_view.h"
