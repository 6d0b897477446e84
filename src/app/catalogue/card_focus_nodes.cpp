/*
 * Keeps the card views that took focus, by id, and tells whether focus lost to a list change still
 * waits to be placed. Storing and looking up both prune first, then search the list in order, so
 * an id is held once. A view that is destroyed turns its pointer null, which pruning and lookup
 * both test before using it.
 */
#include "app/catalogue/card_focus_nodes.h"

#include <algorithm>

#include <QQuickWindow>

#include "app/catalogue/catalogue_rules.h"

namespace ombrix {

void CardFocusNodes::prune(const std::string& requested) {
  if (nodes_.size() <= kCardFocusNodeLimit) return;
  std::vector<CardFocusNode> entries;
  entries.reserve(nodes_.size());
  for (const auto& [id, card] : nodes_) {
    entries.push_back({id, card && card->window(), card && card->hasActiveFocus()});
  }
  const std::vector<CardFocusNode> kept = pruneCardFocusNodes(std::move(entries), requested);
  // The kept entries are in map order, so one pass pairs them up.
  std::vector<std::pair<std::string, QPointer<QQuickItem>>> next;
  next.reserve(kept.size());
  size_t k = 0;
  for (auto& entry : nodes_) {
    // With a, b, c held and a, c kept, b is passed over while k stays at 1, then c matches.
    if (k < kept.size() && kept[k].id == entry.first) {
      next.push_back(std::move(entry));
      ++k;
    }
  }
  nodes_ = std::move(next);
}

void CardFocusNodes::remember(const std::string& id, QQuickItem* card) {
  prune(id);
  const auto it = std::find_if(nodes_.begin(), nodes_.end(),
                               [&](const auto& entry) { return entry.first == id; });
  if (it != nodes_.end()) {
    it->second = card;
  } else {
    nodes_.emplace_back(id, card);
  }
}

QQuickItem* CardFocusNodes::node(const std::string& id) {
  prune(id);
  const auto it = std::find_if(nodes_.begin(), nodes_.end(),
                               [&](const auto& entry) { return entry.first == id; });
  if (it == nodes_.end() || !it->second || !it->second->window()) return nullptr;
  return it->second;
}

bool gridFocusFellBack(const QQuickItem* grid, const QQuickItem* header) {
  if (!grid || !grid->window()) return false;
  const QQuickItem* focused = grid->window()->activeFocusItem();
  // An item is not its own ancestor, so the grid needs its own test beside the scopes above it.
  if (!focused || focused == grid || focused->isAncestorOf(grid)) return true;
  if (!grid->isAncestorOf(focused)) return false;
  return !header || (focused != header && !header->isAncestorOf(focused));
}

}  // namespace ombrix
