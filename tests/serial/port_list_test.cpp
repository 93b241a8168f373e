// Which system ports count as USB serial adapters, and the one adapter among them.
#include "serial/port_list.h"

#include <gtest/gtest.h>

namespace corvel {
namespace {

TEST(SystemPortTest, UsbAdaptersAreKnownByAVendorIdOrTheUsbDriversNames) {
  const struct {
    SystemPort port;
    bool usb;
  } cases[] = {
      {{.location = "/dev/ttyUSB0"}, true},  // no device database to give ids
      {{.location = "/dev/ttyACM12"}, true},
      {{.location = "/dev/ttyS4", .vendorId = 0x1a86}, true},  // ids win over the name
      {{.location = R"(\\.\COM7)", .vendorId = 0x0403, .productId = 0x6001}, true},
      {{.location = "/dev/ttyS0"}, false},
      {{.location = "/dev/ttyAMA0"}, false},
      {{.location = "/dev/rfcomm0"}, false},
      {{.location = R"(\\.\COM1)"}, false},
      {{.location = "/dev/ttyUSB/ttyS0"}, false},  // the device's own name counts, not a folder's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.port.IsUsbAdapter(), c.usb) << c.port.location;
  }
}

TEST(SystemPortTest, SoleUsbAdapterIsTheOnlyAdapterOrNone) {
  const SystemPort legacy{.location = "/dev/ttyS0"};
  const SystemPort usb0{.location = "/dev/ttyUSB0"};
  const SystemPort acm0{.location = "/dev/ttyACM0"};

  EXPECT_EQ(SoleUsbAdapter(std::vector{legacy, usb0, legacy}).value().location, "/dev/ttyUSB0");
  EXPECT_FALSE(SoleUsbAdapter(std::vector{usb0, acm0}));
  EXPECT_FALSE(SoleUsbAdapter(std::vector{legacy}));
  EXPECT_FALSE(SoleUsbAdapter({}));
}

}  // namespace
}  // namespace corvel
