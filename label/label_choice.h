// The labels' options, the same in corvel-provision, corvel-station and corvel-history --label:
//
//   [--label-printer NAME | --label-dir DIR] [--label-size WxH]
//
// The program makes its labels from what they chose (label/label_maker.h).
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <optional>
#include <string>

#include "label/label_size.h"

namespace corvel {

struct LabelChoice {
  enum class Target { None, Printer, Folder };
  Target target = Target::None;
  QString printer;  // --label-printer: a CUPS queue, or on Windows a printer
  QString folder;   // --label-dir: one PDF per label, <imei>.pdf
  LabelSize size;   // --label-size; 62x29 by default
  bool Enabled() const { return target != Target::None; }
};

// The file a label of `imei` is written to in `folder` (--label-dir), as the folder was given.
QString LabelFilePath(const QString& folder, const std::string& imei);

class LabelChoiceOptions {
 public:
  LabelChoiceOptions();

  void AddTo(QCommandLineParser& parser) const;
  // What the parsed arguments chose, or why they are refused: a printer and a folder both, an
  // empty name, a size that is not WxH in 20..200 mm, or a size without a printer or folder.
  std::optional<QString> Read(const QCommandLineParser& parser, LabelChoice& choice) const;
  // Any of the labels' options given.
  bool AnyGiven(const QCommandLineParser& parser) const;

  const QCommandLineOption printer;
  const QCommandLineOption folder;
  const QCommandLineOption size;
};

}  // namespace corvel
