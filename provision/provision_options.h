// corvel-provision's own options, after the standard ones and beside the history's.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "label/label_choice.h"
#include "history/history_choice.h"
#include "station/watched_folder_support.h"

namespace corvel {

struct ProvisionOptions {
  ProvisionOptions();

  // Adds the options, the history's, the labels', and PROFILE and PORT... to the parser, in the
  // help's order.
  void AddTo(QCommandLineParser& parser) const;
  // --watch, or one of the options that only go with it.
  bool StationAsked(const QCommandLineParser& parser) const;

  const QCommandLineOption deviceIds;
  const QCommandLineOption sameDeviceId;
  const QCommandLineOption report;
  const QCommandLineOption trace;
  const QCommandLineOption quiet;
  const QCommandLineOption check;
  const QCommandLineOption listPorts;
  const QCommandLineOption watch;
  const QCommandLineOption watchDir;
  const QCommandLineOption includePresent;
  const QCommandLineOption sockets;
  const QCommandLineOption learnSockets;
  const HistoryChoiceOptions history;
  const LabelChoiceOptions labels;
};

}  // namespace corvel
