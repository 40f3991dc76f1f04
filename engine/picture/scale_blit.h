// Scaled drawing of a whole 24-bit picture into a rectangle of another, bilinear in fixed point.
#pragma once

class Bitmap24;

// Draws all of `source` scaled into the rectangle (x, y, w, h) of `destination`, in picture
// coordinates (y from the top). Only the part of the rectangle inside the destination is written.
// Destination pixels whose source position reaches the source's last column or row are black.
// Returns 1, or 0 when a picture is missing or empty or the rectangle is empty.
int ScaleBlit24(Bitmap24* destination, const Bitmap24* source, int x, int y, int w, int h);
