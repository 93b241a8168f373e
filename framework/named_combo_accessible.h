// On Linux, Qt's accessible combo box gives its current text as its name (a label's relation is
// meant to name it), so a screen reader would announce "COM1" rather than what the box is for;
// the window's boxes have no label. Combo boxes are described here instead: the accessible name
// (the current text while there is none) as the name, the current text as the value, the list
// and the edit as children, and the drop-down as an action.
#pragma once

namespace corvel {

// Installs the description for every combo box of the program; calling it again does nothing.
void NameComboBoxesByAccessibleName();

}  // namespace corvel
