/* A library without the plug-in main function: loading it must fail. */
int no_main_plugin_value(void) { return 7; }
