// The application of the components' tests: the program's own, so that an
// error that escapes a handler or a queued call reaches the standard error box
// path; one for the whole test program, whichever files it is made of.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/Application.h"
#include "tests/QtApp.h"

namespace pictaro::test {

inline const testing::Environment* const ComponentsAppEnvironment =
    testing::AddGlobalTestEnvironment(new QtAppEnvironment<gui::TApplication>);

}  // namespace pictaro::test
