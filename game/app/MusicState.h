#pragma once

// 1 = sound on, 0 = off. Process-wide and never saved: a new run always starts with sound on.
extern int musicState;
int getMusicState();
void setMusicState(int state);
