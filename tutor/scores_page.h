// The scores page: the chart of every topic's scores, then per theme the score rows of its
// tests, level by level.
#pragma once

#include <string>

#include "render/html.h"
#include "tutor/tests_store.h"

namespace quillo {

std::string getScoresHtml(const HTML& html, TestsStore& store);

}  // namespace quillo
