/*
 * Finds the button's node through Value on first use and switches that node on or off.
 */
#include "tools/authoring/ButtonString.h"

engine::Node* ButtonString::gameObject() {
    if (!m_gameObject) m_gameObject = engine::Ref<engine::Node>(&Value->node());
    return m_gameObject.get();
}

void ButtonString::SetActive(bool on) { gameObject()->SetActive(on); }
