#pragma once

// A rectangle of whole pixels (or whole canvas points: the builder renders one point to one pixel).
struct PixelBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
