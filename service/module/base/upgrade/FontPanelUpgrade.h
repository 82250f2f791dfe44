#pragma once

// Whether the front panel is taking new firmware now, as the central manager's upgrade manager
// sees it. A header of its own so that the output threads need none of the board types.
bool isFontPanelUpgradingNow();
