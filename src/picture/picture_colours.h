// How a picture's attributes are shown by the encoders of images and pages.
#pragma once

struct PictureColours {
    bool colour_flag = true;  // false: every cell in attribute 7
    bool ice_colours = false; // the blink bit is a bright background, not blink
};
