// The address control: dots and third digits move on, values stay within 0 to 255, empty reads 0.
#include "controls/ip_address_edit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace corvel {
namespace {

TEST(IpAddressEditTest, TypingFillsTheFieldsInTurn) {
  const struct {
    QString typed;
    IpAddressEdit::Octets address;
  } cases[] = {
      {"192.168.1.20", {192, 168, 1, 20}},
      {"10020030.40", {100, 200, 30, 40}},  // a third digit moves on by itself
      {"999.1", {255, 1, 0, 0}},            // above 255 is held at 255; empty fields read 0
      {"..7", {7, 0, 0, 0}},                // a dot in an empty field stays put
  };
  for (const auto& c : cases) {
    IpAddressEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QString());
    for (QChar ch : c.typed) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    EXPECT_EQ(edit.Address(), c.address) << c.typed.toStdString();
  }
}

TEST(IpAddressEditTest, SetAddressShowsEachOctet) {
  IpAddressEdit edit;
  edit.SetAddress({203, 0, 113, 10});
  EXPECT_EQ(edit.Field(0)->text(), "203");
  EXPECT_EQ(edit.Field(1)->text(), "0");
  EXPECT_EQ(edit.Field(3)->text(), "10");
  EXPECT_EQ(edit.Address(), (IpAddressEdit::Octets{203, 0, 113, 10}));
}

}  // namespace
}  // namespace corvel
