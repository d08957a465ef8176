# Makes the Windows Installer package from the built programs:
#   cmake -DWIXL=... -DMSIBUILD=... -DFAKETIME_LIB=... -DWXS=... -DSTAGE=DIR
#         -DOUTPUT=PACKAGE.msi -DVERSION=X.Y.Z -DFILE_VERSION=X.Y.Z.0
#         -DSOURCE_DATE_EPOCH=SECONDS -DFRACTADD=... -DFRACTSUB=... -DREADME=...
#         -DLICENSE=... -DICON=... -P build-msi.cmake
# The files are staged under the names the package gives them: fractadd.exe,
# fractsub.exe, README.txt, LICENSE.txt, and fractions.ico for the shortcuts
# and the uninstall entry.
#
# The same inputs always give the same bytes: the files' times and the
# package's own dates are SOURCE_DATE_EPOCH, and the product code and the
# package code are derived from the package itself.
cmake_minimum_required(VERSION 3.25)

foreach(var WIXL MSIBUILD FAKETIME_LIB WXS STAGE OUTPUT VERSION FILE_VERSION SOURCE_DATE_EPOCH
            FRACTADD FRACTSUB README LICENSE ICON)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "build-msi.cmake: ${var} is not set")
  endif()
endforeach()

# Must match the UpgradeCode in the .wxs; it also seeds the product codes.
set(UPGRADE_CODE 8E2B1F6C-5A3D-4C07-9B1E-2D4F6A8C0E31)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # msibuild reports a failed query on stderr and still ends with status 0.
  if(NOT status EQUAL 0 OR out MATCHES "(ERROR|CRITICAL|[Ee]rror|failed)")
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "build-msi.cmake: ${command}: status ${status}\n${out}")
  endif()
endfunction()

# The files in a folder of their own, every time set to the release's.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(pair fractadd.exe=FRACTADD fractsub.exe=FRACTSUB README.txt=README LICENSE.txt=LICENSE
             fractions.ico=ICON)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 var)
  file(COPY_FILE ${${var}} ${STAGE}/${name})
  run(touch -h -d @${SOURCE_DATE_EPOCH} ${STAGE}/${name})
endforeach()

# wixl stamps the package with the time it runs: the clock it sees is
# stopped at SOURCE_DATE_EPOCH, in UTC.
get_filename_component(output_name ${OUTPUT} NAME)
set(msi ${STAGE}/${output_name})
execute_process(COMMAND date -u -d @${SOURCE_DATE_EPOCH} "+%Y-%m-%d %H:%M:%S"
                OUTPUT_VARIABLE fake_time OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
run(${CMAKE_COMMAND} -E chdir ${STAGE}
    env TZ=UTC LD_PRELOAD=${FAKETIME_LIB} "FAKETIME=${fake_time}" FAKETIME_DONT_FAKE_MONOTONIC=1
    ${WIXL} -D Version=${VERSION} -D ProductCode=00000000-0000-0000-0000-000000000000 -o ${msi}
    ${WXS})

# Russian text: the database's code page becomes 1251 (Cyrillic), and the
# UTF-8 queries below are converted to it by msibuild.
file(WRITE ${STAGE}/_ForceCodepage.idt "\r\n\r\n1251\t_ForceCodepage\r\n")
run(${MSIBUILD} ${msi} -i ${STAGE}/_ForceCodepage.idt)

set(product_name "Обыкновенные дроби")
set(updates
  "UPDATE `Property` SET `Value` = '${product_name}' WHERE `Property` = 'ProductName'"
  # The install folder keeps its ASCII name; its short name for volumes
  # that have only short names.
  "UPDATE `Directory` SET `DefaultDir` = 'FRDRILL|Fractions Drill' WHERE `Directory` = 'INSTALLDIR'"
  "UPDATE `Directory` SET `DefaultDir` = 'DROBI|${product_name}' WHERE `Directory` = 'MenuDir'"
  "UPDATE `LaunchCondition` SET `Description` = 'Уже установлена более новая версия программы «${product_name}». Чтобы установить эту, сначала удалите ту. / A newer version of Ordinary fractions is already installed. Remove it before installing this one.' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'"
  # The desktop shortcuts only when asked for; and always taken away with the
  # rest (Wine leaves a component whose condition is false at removal).
  "UPDATE `Component` SET `Condition` = 'DESKTOP_SHORTCUTS = 1 OR REMOVE ~= \"ALL\"' WHERE `Component` = 'desktop'"
  # The programs carry version resources: versioned files are replaced by
  # the rules for versions, not by file dates. Their language is that of
  # the resources (Russian).
  "UPDATE `File` SET `Version` = '${FILE_VERSION}', `Language` = '1049' WHERE `File` = 'fractadd.exe'"
  "UPDATE `File` SET `Version` = '${FILE_VERSION}', `Language` = '1049' WHERE `File` = 'fractsub.exe'"
  # Hashes are for unversioned files only: Windows Installer compares a
  # versioned file by its version.
  "DELETE FROM `MsiFileHash` WHERE `File_` = 'fractadd.exe'"
  "DELETE FROM `MsiFileHash` WHERE `File_` = 'fractsub.exe'"
  # HKMU (-1): HKLM in a per-machine install. wixl writes it as 4, which is
  # no root at all.
  "UPDATE `Registry` SET `Root` = -1 WHERE `Root` = 4"
  # Another build of the installed version replaces it (WiX's
  # AllowSameVersionUpgrades): the upgrade's range takes its upper end in
  # (migrating the features, 1, and the maximum inclusive, 512). Newer
  # versions still only refuse this one. The attributes are part of the
  # row's key, which cannot be updated.
  "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
  "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${UPGRADE_CODE}}', '${VERSION}', 513, 'WIX_UPGRADE_DETECTED')"
  # The property settings run at once (type 51: no code, no script), once
  # the folders are known and before RegisterProduct writes the uninstall
  # entry; wixl makes them deferred and puts them after InstallFinalize.
  "UPDATE `CustomAction` SET `Type` = 51 WHERE `Action` = 'SetInstallLocation' OR `Action` = 'SetHelpLink'"
  "UPDATE `InstallExecuteSequence` SET `Sequence` = 1001 WHERE `Action` = 'SetInstallLocation'"
  "UPDATE `InstallExecuteSequence` SET `Sequence` = 1002 WHERE `Action` = 'SetHelpLink'")
foreach(place menu desktop)
  list(APPEND updates
    "UPDATE `Shortcut` SET `Name` = 'ADD|Сложение дробей', `Description` = 'Сложение дробей с одинаковыми знаменателями' WHERE `Shortcut` = 'fractadd.${place}'"
    "UPDATE `Shortcut` SET `Name` = 'SUB|Вычитание дробей', `Description` = 'Вычитание дробей с одинаковыми знаменателями' WHERE `Shortcut` = 'fractsub.${place}'")
endforeach()
foreach(query IN LISTS updates)
  run(${MSIBUILD} ${msi} -q "${query}")
endforeach()
# The property is secure, so that a managed (Group Policy) install passes it
# on to the service that installs. Its value holds semicolons, which run()
# would split into arguments.
execute_process(COMMAND ${MSIBUILD} ${msi} -q "UPDATE `Property` SET `Value` = 'DESKTOP_SHORTCUTS;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'"
                RESULT_VARIABLE status ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "build-msi.cmake: SecureCustomProperties: status ${status}\n${out}")
endif()

# The summary's template names the package's language.
function(summary code)
  execute_process(COMMAND ${MSIBUILD} ${msi} -s "Ordinary fractions ${VERSION}"
                          "The fractions drill developers" "Intel;1049" "${code}"
                  RESULT_VARIABLE status ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "build-msi.cmake: summary: status ${status}\n${out}")
  endif()
endfunction()
# The product code names the package's content: made from a hash of the
# package with the product and package codes at zero, then written in. Two
# builds of one commit get one code; a build whose content differs (other
# programs, signed ones among them) is another product, which replaces an
# installed one of the same version.
summary("{00000000-0000-0000-0000-000000000000}")
file(SHA256 ${msi} digest)
string(UUID product_code NAMESPACE ${UPGRADE_CODE} NAME "ProductCode ${digest}" TYPE SHA1 UPPER)
run(${MSIBUILD} ${msi} -q
    "UPDATE `Property` SET `Value` = '{${product_code}}' WHERE `Property` = 'ProductCode'")

# The package code names these exact bytes: it is made from a hash of the
# package with the code left at zero, then written in.
summary("{00000000-0000-0000-0000-000000000000}")
file(SHA256 ${msi} digest)
string(UUID package_code NAMESPACE ${UPGRADE_CODE} NAME "Package ${digest}" TYPE SHA1 UPPER)
summary("{${package_code}}")

file(COPY_FILE ${msi} ${OUTPUT})
