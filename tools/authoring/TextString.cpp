/*
 * Finds the text's node through Value on first use and switches that node on or off.
 */
#include "tools/authoring/TextString.h"

engine::Node* TextString::gameObject() {
    if (!m_gameObject) m_gameObject = engine::Ref<engine::Node>(&Value->node());
    return m_gameObject.get();
}

void TextString::SetActive(bool on) { gameObject()->SetActive(on); }
