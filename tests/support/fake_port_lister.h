// A port lister that reports whatever the test puts in `ports`; change them between listings to
// plug a device in or pull it out.
#pragma once

#include <vector>

#include "serial/port_list.h"

namespace corvel::testing {

class FakePortLister final : public PortLister {
 public:
  std::vector<SystemPort> List() override { return ports; }

  std::vector<SystemPort> ports;
};

}  // namespace corvel::testing
