// An IPv4 address control: four fields of 0 to 255 in one framed box, separated by dots.
// Typing "." or a third digit moves to the next field, as operators expect from address boxes.
// The whole control is one tab stop; the fields after the first take the focus by click or by
// those keys only.
#pragma once

#include <QFrame>
#include <array>
#include <cstdint>

class QLineEdit;

namespace corvel {

class IpAddressEdit : public QFrame {
  Q_OBJECT

 public:
  static constexpr int FIELD_COUNT = 4;
  using Octets = std::array<std::uint8_t, FIELD_COUNT>;

  explicit IpAddressEdit(QWidget* parent = nullptr);

  // An empty field reads as 0.
  Octets Address() const;
  void SetAddress(const Octets& octets);

  QLineEdit* Field(int index) const { return fields.at(static_cast<std::size_t>(index)); }
  // Names the control `name` for assistive technology, and its fields "`name`, octet 1" to 4:
  // a screen reader announces the field that has the focus, not the box around it.
  void SetAccessibleNames(const QString& name);
  // Focus to the first field with its text selected.
  void FocusAndSelect();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnFieldEdited(int index);
  void MoveToField(int index);

  std::array<QLineEdit*, FIELD_COUNT> fields{};
};

}  // namespace corvel
