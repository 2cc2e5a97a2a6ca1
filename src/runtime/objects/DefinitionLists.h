// Helpers for the singly linked item lists of object definitions.
#pragma once

// Keeps the tail, so that a list is built in table order in linear time.
template <typename Item>
struct DefinitionListBuilder {
  Item* head = nullptr;
  Item** tail = &head;
  void Append(Item* item) {
    *tail = item;
    tail = &item->next;
  }
};

template <typename Item, typename Free>
void DeleteDefinitionList(Item* head, Free freeItem) {
  while (head) {
    Item* next = head->next;
    freeItem(head);
    head = next;
  }
}

template <typename Item>
void DeleteDefinitionList(Item* head) {
  DeleteDefinitionList(head, [](Item* item) { delete item; });
}
