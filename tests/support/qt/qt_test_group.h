// Included ahead of every Qt Test file that joins its folder's shared test
// program (the build adds it with -include): QTEST_MAIN(Class) then registers
// the class with the program instead of defining a main of its own, so a
// test file builds the same way alone or grouped.
#pragma once

#include <QTest>

#include "support/qt/qt_test_registry.h"

#undef QTEST_MAIN
#define QTEST_MAIN(Class) LUMIDESK_QT_TEST(Class)
