#pragma once
// Today's date where the user is: the local calendar day, for the dates a label prints.

namespace codicebarre::platform {

struct LocalDate {
  int Year = 2000;
  int Month = 1;  // 1-12
  int Day = 1;    // 1-31
};

LocalDate Today();

}  // namespace codicebarre::platform
