/* What the images of controls bound to a DataControl share: a built-in
   database in a temporary folder, texts to and from strings, binding a
   control to the DataControl named "d", and a column read back with SQL once
   the DataControl has let its record set go (the engine shows rows rewritten
   through an open record set to other queries only then). */
#ifndef BOUND_IMAGE_H
#define BOUND_IMAGE_H

#include "../controls/controls_image.h"

extern char* mkdtemp(char* pattern);
extern int unlink(const char* path);
extern int rmdir(const char* path);
extern int sprintf(char* out, const char* format, ...);

extern stringStorage* StringFromCString(const char* text);
extern struct Object* RuntimeGetFolderItem(stringStorage* text, int pathType);
extern struct Object* newVORNDatabase(struct Object* folderItem);
extern void databaseSQLExecute(struct Object* db, stringStorage* sql);
extern struct Object* databaseSQLSelect(struct Object* db, stringStorage* sql);
extern void databaseClose(struct Object* db);
extern struct Object* cursorGetFieldByIndex(struct Object* rs, int index);
extern void cursorMoveNext(struct Object* rs);
extern int cursorEOFGetter(struct Object* rs, int parameter);
extern stringStorage* cursorFieldStringValueGetter(struct Object* f, int parameter);
extern void DataControlDBSetter(struct Object* o, int parameter, struct Object* db);
extern void DataControlRunQuery(struct Object* o);

static stringStorage* S(const char* text) { return StringFromCString(text); }

/* A copy of the string's text (one of four kept at a time); the string is released. */
static const char* Text(stringStorage* s) {
  static char buffers[4][64];
  static int next;
  char* copy = buffers[next++ & 3];
  sprintf(copy, "%s", s ? VQ_TEXT(s) : "");
  RuntimeUnlockString(s);
  return copy;
}

static void Bind(struct Object* control, const char* field) {
  SetText(control, "DataSource", S("d"));
  SetText(control, "DataField", S(field));
}

/* A new built-in database in a folder of its own. */
struct TemporaryDatabase {
  char folder[64];
  char path[96];
  struct Object* db;
};

static int OpenTemporaryDatabase(struct TemporaryDatabase* t, const char* name) {
  sprintf(t->folder, "/tmp/vq-%s-XXXXXX", name);
  if (!mkdtemp(t->folder)) return 0;
  sprintf(t->path, "%s/%s.vdb", t->folder, name);
  struct Object* item = RuntimeGetFolderItem(S(t->path), 0);
  t->db = newVORNDatabase(item);
  RuntimeUnlockObject(item);
  return t->db != 0;
}

/* Closes the database and removes its files and folder. */
static void RemoveTemporaryDatabase(struct TemporaryDatabase* t) {
  char journal[112];
  databaseClose(t->db);
  RuntimeUnlockObject(t->db);
  sprintf(journal, "%s-journal", t->path);
  unlink(journal);
  unlink(t->path);
  printf("folder removed: %d\n", rmdir(t->folder) == 0);
  fflush(0);
}

/* The first column of the query's rows, after the DataControl let its record set go. */
static void PrintRows(struct Object* dataControl, struct Object* db, const char* label, const char* sql) {
  SetText(dataControl, "SQLQuery", 0);
  DataControlRunQuery(dataControl);
  struct Object* rs = databaseSQLSelect(db, S(sql));
  printf("%s:", label);
  while (rs && !cursorEOFGetter(rs, 0)) {
    struct Object* field = cursorGetFieldByIndex(rs, 1);
    printf(" '%s'", Text(field ? cursorFieldStringValueGetter(field, 0) : 0));
    RuntimeUnlockObject(field);
    cursorMoveNext(rs);
  }
  printf("\n");
  fflush(0);
  RuntimeUnlockObject(rs);
}

#endif
