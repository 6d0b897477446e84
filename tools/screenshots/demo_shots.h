#pragma once

#include <QString>

namespace ombrix {

// Every page of the demo as `scripts/run` shows it: the real application in
// its root window over the stand-in backend and the stand-in panel's demo
// catalogue, signed in as the demo account with the panel as its profile's
// source, the first import done. Each page in English, German and Arabic,
// at 1280 × 800 and 500 × 900, and under `--tv` at 1920 × 1080, written as
// OUT/demo-<page>-<language>-<size>.png (the TV ones "demo-tv-…"). With
// `only`, just the shots whose name holds it. False when a page could not be
// reached or a picture not written.
bool shootDemoPages(const QString& out, const QString& only);

}  // namespace ombrix
