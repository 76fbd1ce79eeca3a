/*
 * Swaps this object with an optional return panel, switching the outgoing one off before the
 * incoming one goes on, so neither call shows both on its way.
 */
#include "platform/render/HelpPanel.h"

#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"

namespace rc {

void HelpPanel::Open() {
    if (Object* back = returnPanel.get()) back->setActive(false);
    object().setActive(true);
}

void HelpPanel::Close() {
    object().setActive(false);
    if (Object* back = returnPanel.get()) back->setActive(true);
}

void HelpPanel::describe(TypeBuilder<HelpPanel>& t) {
    t.field("returnPanel", &HelpPanel::returnPanel);
    t.op("Open", &HelpPanel::Open);
    t.op("Close", &HelpPanel::Close);
}

} // namespace rc
