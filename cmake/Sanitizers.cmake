# ASan + UBSan for the whole build when TESTPN_SANITIZE is on.
if(TESTPN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
