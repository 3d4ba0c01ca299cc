// A fixture for renderer tests on the baked assets: loads the asset file from the build tree
// and forgets every cache derived from it, so each test builds its course and caches afresh.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/assets.h"
#include "render/render.h"

class BakedScene : public ::testing::Test {
protected:
    char old_dir[4096] = {0};
    void SetUp() override
    {
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        ASSERT_EQ(chdir(QUELV_ASSET_DIR), 0);
        ASSERT_TRUE(load_assets());
        // everything derived from the assets is rebuilt from the file's contents
        snow_textures_ready = false;
        sprite_levels_ready = false;
        tree_shadow_key = 0xFF;
        sky_key = -1;
        palette_key = -1;
        course_index = -1; // other tests leave their own ground in the grids: build afresh
    }
    void TearDown() override { EXPECT_EQ(chdir(old_dir), 0); }
};
