// The window's control ids live beside the settings groups, whose rows name their controls.
#pragma once

#include "profile/control_ids.h"
