#pragma once

// The CTA-861 video identification code of an output timing, announced by the video output
// boards; 0 when the size and rate have none.
int GetVICFromVideoTiming(int width, int height, float frameRate);
