/*
 * Checks the window-closed message a pop-up builds and the rules that recognise it: members may
 * come in any order and "inner" may be an integer written as text, but a fractional "inner" or a
 * differently cased command is refused.
 */
#include <gtest/gtest.h>

#include "roomweb/pages/windowclosedmessage.h"

namespace {

TEST(WindowClosedMessage, TheMessageAPopupSendsIsOneItRecognises) {
    QString text;
    ASSERT_TRUE(lumo::makeWindowClosedMessage(&text));
    EXPECT_EQ(text, R"({"inner":1,"cmd":"windowClosed"})");
    EXPECT_TRUE(lumo::isWindowClosedMessage(text));
    EXPECT_TRUE(lumo::isWindowClosedMessage(R"({"cmd":"windowClosed","inner":" 12 "})"))
        << "a number in text, in any member order";
    EXPECT_FALSE(lumo::isWindowClosedMessage(R"({"inner":1.5,"cmd":"windowClosed"})"));
    EXPECT_FALSE(lumo::isWindowClosedMessage(R"({"inner":1,"cmd":"WindowClosed"})"));
}

}  // namespace
