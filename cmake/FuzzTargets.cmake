# The fuzz targets: each name has fuzz/<name>_fuzzer.cpp and seeds in fuzz/corpus/<name>.
set(VQ_FUZZ_TARGETS image_reader resource_formats text_decoders text_conversion memory_block number_texts byte_stream
    file_type_list streams save_info volume mass_property bmp_decoder uri_list
    database_file database_tree database_rows database_like plugin_declaration plugin_resource linker_script
    plugin_signature listbox_columns style_records utf8_sanitiser debugger_wire debugger_commands
    localized_catalogue edit_mask sql_interpreter query_parameter)
