// A snowboarder for the title posters, painted from shaded capsules: board, boots, trousers,
// jacket, gloves, helmet and goggles, lit from +x (and from the eye's side).
#pragma once
#include "paint.h"

// Joints in rider units (about 1.8 per standing rider), x right, y up.
enum Joint {
    J_PELVIS, J_CHEST, J_HEAD,
    J_KNEE_L, J_FOOT_L, J_KNEE_R, J_FOOT_R,
    J_SHOULDER_L, J_ELBOW_L, J_HAND_L, J_SHOULDER_R, J_ELBOW_R, J_HAND_R,
    JOINT_COUNT
};

struct RiderPose {
    float joint[JOINT_COUNT][2];
    float board_angle; // radians, along the board from the tail to the nose
    float board_length;
};

struct RiderLook {
    Rgb jacket, trousers, helmet, gloves, lens, board, board_stripe;
};

// Paints the rider into canvas: (x, y) is the pelvis in canvas pixels, scale pixels per rider
// unit, turn rotates the whole figure (radians, counter-clockwise on screen).
void paint_rider(Canvas& canvas, const RiderPose& pose, const RiderLook& look, float x, float y, float scale, float turn);
// A grab in the air: knees tucked, one hand on the board, the other arm flung out.
RiderPose pose_grab();
// A deep carve: low on the heel edge, leaning back into the turn, a hand near the snow.
RiderPose pose_carve();
