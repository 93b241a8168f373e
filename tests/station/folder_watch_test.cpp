// The watched folder: what its entries coming and going are reported as. /dev/null and /dev/zero
// stand for two adapters (two character devices); inotify's events are queued by the very calls
// that make them, so one pass of the event loop sees them, with no waiting.
#include "station/folder_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

namespace corvel {
namespace {

// A temporary folder with the few changes a test makes to it, deleted with the object. The methods
// that change entries can be const because they alter the disk and not the members.
class Folder {
 public:
  std::string Path(const std::string& name) const {
    return dir.filePath(QString::fromStdString(name)).toStdString();
  }
  // Returns void because GoogleTest's fatal assertions need that. A failure leaves only this
  // helper, not the test that called it.
  void Link(const std::string& name, const std::string& target) const {
    // symlink does not check that the target exists, which is how the dangling link of one case is
    // made.
    ASSERT_EQ(::symlink(target.c_str(), Path(name).c_str()), 0) << name;
  }
  // unlink takes away the link itself and leaves its target, here a device node, alone.
  void Remove(const std::string& name) const { ::unlink(Path(name).c_str()); }
  void Rename(const std::string& from, const std::string& to) const {
    ASSERT_EQ(::rename(Path(from).c_str(), Path(to).c_str()), 0);
  }
  // Leaves an empty regular file; the QFile closes it on going out of scope.
  void File(const std::string& name) const {
    QFile file(QString::fromStdString(Path(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void RemoveFolder() { dir.remove(); }
  QString Watched() const { return dir.path(); }

 private:
  QTemporaryDir dir;
};

using Step = std::function<void(Folder&)>;

// One scenario and the full log it must produce. Log lines are "+slot device" for a plug, "-slot"
// for an unplug, "notice " with its text, and "lost".
struct WatchCase {
  const char* name;
  Step before;  // the folder before the watch starts
  bool includePresent;
  std::vector<Step> steps;  // each followed by one pass of the event loop
  std::vector<std::string> log;
};

TEST(FolderWatch, EntriesComingAndGoing) {
  // Serves as an empty starting folder and also as a step that changes nothing, where only the
  // pass of the event loop matters.
  const auto none = [](Folder&) {};
  const std::vector<WatchCase> cases = {
      {"a link to a device is a tracker plugged; its removal the unplug",
       none,
       false,
       {[](Folder& f) { f.Link("slot-1", "/dev/null"); }, [](Folder& f) { f.Remove("slot-1"); }},
       {"+slot-1 /dev/null", "-slot-1"}},
      {"replaced by another device within one batch: unplugged, then plugged",
       none,
       false,
       {[](Folder& f) { f.Link("slot-1", "/dev/null"); },
        [](Folder& f) {
          // Both changes belong to one step, so the watch meets them in a single pass. The unplug
          // must still come before the new plug, although the slot name is in use again by then.
          f.Remove("slot-1");
          f.Link("slot-1", "/dev/zero");
        }},
       {"+slot-1 /dev/null", "-slot-1", "+slot-1 /dev/zero"}},
      {"made under a dot name and renamed: one plug, under the final name",
       none,
       false,
       {[](Folder& f) {
         // The dot name must not show up in the log at all; the rename is what counts as the plug.
         f.Link(".slot-1.tmp1", "/dev/null");
         f.Rename(".slot-1.tmp1", "slot-1");
       }},
       {"+slot-1 /dev/null"}},
      {"plugged and pulled within one batch: nothing to configure",
       none,
       false,
       {[](Folder& f) {
         // The link is already gone when the event loop runs, so neither a plug nor an unplug may
         // be logged.
         f.Link("slot-1", "/dev/null");
         f.Remove("slot-1");
       }},
       {}},
      {"a file and a dangling link: one notice each, once",
       none,
       false,
       {[](Folder& f) {
          // Neither entry counts as plugged, so removing notes.txt in the next step must log no
          // unplug.
          f.File("notes.txt");
          f.Link("ghost", "/nonexistent/ttyUSB9");
        },
        [](Folder& f) { f.Remove("notes.txt"); }},
       {"notice notes.txt: not a serial device (a file); left alone",
        "notice ghost: not a serial device (a link to nothing); left alone"}},
      {"present at start: left alone, its removal silent",
       [](Folder& f) { f.Link("early", "/dev/null"); },
       false,
       {[](Folder& f) { f.Remove("early"); }, [](Folder& f) { f.Link("early", "/dev/zero"); }},
       {"+early /dev/zero"}},
      {"present at start with includePresent: plugged once, not again for its queued creation",
       [](Folder& f) { f.Link("early", "/dev/null"); },
       true,
       {none},
       {"+early /dev/null"}},
      {"the folder removed: lost", none, false, {[](Folder& f) { f.RemoveFolder(); }}, {"lost"}},
  };
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    c.before(folder);
    // Declared before the watch, whose callbacks hold a reference to it, so it outlives them.
    std::vector<std::string> log;
    FolderWatch watch(folder.Watched());
    // The callbacks are set before Start, so entries already present have somewhere to be
    // reported.
    watch.onPlugged = [&log](const PluggedEntry& e) {
      log.push_back("+" + e.slot + " " + e.device);
    };
    watch.onUnplugged = [&log](const std::string& slot) { log.push_back("-" + slot); };
    watch.onNotice = [&log](const std::string& line) { log.push_back("notice " + line); };
    watch.onLost = [&log](const std::string&) { log.push_back("lost"); };
    std::string error;
    ASSERT_TRUE(watch.Start(c.includePresent, error)) << error;
    for (const Step& step : c.steps) {
      step(folder);
      // One pass after each step is what makes a step a batch: changes within a step are seen
      // together, those of two steps apart.
      QCoreApplication::processEvents();
    }
    // Comparing the whole log catches a wrong order and extra reports as well as missing ones.
    EXPECT_EQ(log, c.log);
  }
}

TEST(FolderWatch, RefusesWhatIsNotAFolder) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("file")));
  // Opening for writing creates the file, so the second path exists but is not a folder, while the
  // first does not exist.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const QString& path : {dir.filePath(QStringLiteral("missing")), file.fileName()}) {
    FolderWatch watch(path);
    std::string error;
    EXPECT_FALSE(watch.Start(false, error));
    // The message has to contain the path, so whoever reads it can tell which folder was refused.
    EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace corvel
