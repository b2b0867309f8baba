/*
 * Holds the sound flag in one global behind two accessors.
 */
#include "game/app/MusicState.h"

int musicState = 1;

int getMusicState() {
    return musicState;
}
void setMusicState(int state) {
    musicState = state;
}
