// Help screens drawn for a look at them: on the emulated machine, as help
// mode draws them, with the picture kept on the screen afterwards.
#pragma once

// Prepares a fresh test machine for a colour or a monochrome display, runs
// help mode on it without a saved screen (so that the picture stays when it
// ends) and gives help mode's exit code.
int draw_help_screen_for_display(bool monochrome);
