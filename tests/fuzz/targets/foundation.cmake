# Readers of the game foundation: text files and their twins, the tables, the text writer's
# message lines.
lr_fuzz_target(text LIBS foundation a_lib lr_platform)
lr_fuzz_target(tables LIBS foundation a_lib lr_platform)
lr_fuzz_target(textwriter LIBS foundation a_lib lr_platform)
