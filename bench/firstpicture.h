#pragma once

// bench_browser --first-picture [tries]: see firstpicture.cpp.
int firstPictureFigures(int tries);
