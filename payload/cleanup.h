// Removes what a successful staging put on the disk: the member files and the folder.
#pragma once

void CleanupStaging();
