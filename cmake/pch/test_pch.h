// Precompiled for the tests and benchmarks: the core set and GoogleTest.
#pragma once

#include "core_pch.h"

#include <fstream>

#include <QCoreApplication>
#include <QEventLoop>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
