// The viewer's pictures drawn from the command line, for reports made by
// scripts: a table's trend or a folder's spectrogram written as PNG or SVG
// without a window (on Qt's offscreen platform).
#pragma once

#include <QSize>
#include <QString>

#include "engine/read_ahead.h"
#include "params/resume_choices.h"

namespace nolvar {

struct PictureRequest {
  QString table;          // a converted table; empty: the spectrogram of `choices`
  ResumeChoices choices;  // the spectrogram's folder, time window and range
  ReadParallelism parallel;
  QString out;  // SVG when the name ends in ".svg", else PNG
  QSize size;   // of the whole picture, axes and legend included
};

// Reads what `request` names, draws it as the window would (the whole of
// it, the colour range fitted to the levels) and writes it to request.out,
// complete or not at all. What keeps it from a picture, and what was left
// out on the way, is said on stderr. Returns the exit status: 0 written,
// 1 nothing to draw or not written.
int ExportPicture(const PictureRequest& request);

}  // namespace nolvar
