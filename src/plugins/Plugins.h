// Loading of the plug-in libraries carried in the image.
#pragma once

// Loads every plug-in library of the image and completes its classes.
void InitPlugins();
