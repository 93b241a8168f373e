// The station window on udev's path: an adapter mocked with umockdev (tests/udev) plugged into a
// hub socket, its tracker played in this process. The window's face of tests/udev's cases: the
// tile is named after the socket and ends configured.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "station/station.h"
#include "station_window/station_app.h"
#include "station_window/station_command_line.h"
#include "station_window/tile_wall.h"
#include "station_window/tile_widget.h"
#include "tests/udev/mock_adapters.h"
#include "tests/udev/mock_tracker.h"

namespace corvel {
namespace {

constexpr int WAIT_MS = 30'000;

TEST(StationAppOnUdev, APluggedAdapterIsATileNamedAfterItsSocketThatEndsConfigured) {
  QTemporaryDir work;
  StationCommandLine line;
  line.profile = QStringLiteral(CORVEL_EXAMPLE_PROFILE);
  line.sameDeviceId = true;
  line.history.db = work.filePath(QStringLiteral("history.sqlite"));
  line.history.keyFile = work.filePath(QStringLiteral("history.key"));
  line.history.operatorName = QStringLiteral("Jane Doe");
  StationApp app(line);
  StationWindow& window = app.Window();
  std::vector<QString> messages;
  window.showMessage = [&](const QString& message) { messages.push_back(message); };
  app.Start();
  ASSERT_NE(app.CurrentStation(), nullptr) << window.HeaderText().toStdString();

  testing::MockAdapters& hub = testing::MockAdapters::Get();
  testing::MockAdapter adapter = hub.PlugUsb(6);
  testing::MockTracker tracker(adapter.lines.front());
  tracker.Device().SetImei("490154203237518");
  const std::string slot = testing::SocketSlot(6);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const TileWidget* tile = window.Wall().Tile(slot);
        return tile != nullptr && tile->State().phase == SlotPhase::Configured;
      },
      WAIT_MS))
      << window.LogText().toStdString();
  EXPECT_EQ(window.Wall().Tiles().size(), 1u);
  EXPECT_EQ(window.Wall().Tile(slot)->accessibleName().toStdString(),
            slot + ": configured, IMEI 490154203237518");
  EXPECT_TRUE(messages.empty());

  tracker.Stop();
  hub.Unplug(adapter);
  app.Finish();
}

}  // namespace
}  // namespace corvel
