// The edit pane's side of opening and saving edit fields through file items.
#pragma once

// Registers the open and save operations with the files library.
void InstallEditFieldFileHooks();
