// A file inside a volume behaves as a disk file over random steps: positions past
// the end, lengths below the position, reopening and reused blocks.
#include <gtest/gtest.h>

#include "support/VolumeModel.h"

TEST(VolumeModelTest, AVolumeFileFollowsADiskFilesRules) {
  for (uint32_t seed = 1; seed <= 300; seed++) EXPECT_EQ(volume_model::RunFile(seed, 60), "");
}
