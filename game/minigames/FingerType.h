#pragma once
// The four tappable fingers of a level's hand. Each maps to the animation trigger
// "Finger_" + (n + 1) on the hand's and the fingers mini-game's controllers.
enum class FingerType { Finger_1 = 0, Finger_2 = 1, Finger_3 = 2, Finger_4 = 3 };

// The trigger of a finger; null for a value outside the four.
inline const char* FingerTypeTrigger(FingerType type) {
    switch (type) {
        case FingerType::Finger_1:
            return "Finger_1";
        case FingerType::Finger_2:
            return "Finger_2";
        case FingerType::Finger_3:
            return "Finger_3";
        case FingerType::Finger_4:
            return "Finger_4";
    }
    return nullptr;
}
